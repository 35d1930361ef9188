// "KZModel.cfg": the working and model folders, read a whole line at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parblock/kzeorxr_par.h"
#include "shell/strings.h"
#include "support/fresh_dir.h"

namespace {

class ModelConfigTest : public FreshDirTest {
 protected:
  struct Folders {
    std::string workDir, modelDir;
  };
  // The folders a block reads with the given file (none for nullptr).
  Folders read_with(const std::string* text) {
    if (text) write_file("KZModel.cfg", *text);
    std::unique_ptr<KZEORXRPar> block(new KZEORXRPar("P1"));
    return {block->workDir, block->modelDir};
  }
};

struct ConfigCase {
  const char* label;
  std::string text;
  std::string workDir;
  std::string modelDir;
};

const std::string kPadding(505, ' ');

const ConfigCase kCases[] = {
    {"key case ignored, value kept", "ModelDir D:\\models\n", ".", "D:\\models"},
    {"key alone", "modeldir\n", ".", "."},
    {"value ends at a blank", "modeldir   D:\\my models\n", ".", "D:\\my"},
    {"tab does not separate", "modeldir\tD:\\x\n", ".", "."},
    {"last line wins", "modeldir /a\nMODELDIR /b\n", ".", "/b"},
    {"other keys ignored", "tempdir /t\nworkfolder /w\n", ".", "."},
    {"empty lines and no final line feed", "\n\n\nworkdir /w\n\n\r\n  \n\tmodeldir /m", "/w", "/m"},
    {"first line starting with tab and blank", "\t modeldir /m\n", ".", "."},
    {"same text on a later line", "# folders\n\t modeldir /m\n", ".", "/m"},
    {"blank then tab gives an empty value", "workdir \t\n", "", "."},
    {"extra pieces ignored", "workdir /w and more\n", "/w", "."},
    {"empty file", "", ".", "."},
    {"white space only", " \n\t\r\n", ".", "."},
    {"both keys", "workdir /w\nmodeldir /m\n", "/w", "/m"},
    {"line longer than 511 characters read whole", "modeldir /" + std::string(600, 'x') + "\n", ".",
     "/" + std::string(600, 'x')},
    // With a line buffer of 512 bytes the tail of this line would become a
    // line of its own and set the model folder.
    {"no setting hides in the tail of a long line", "comment" + kPadding + "modeldir /tail\n", ".", "."},
};

TEST_F(ModelConfigTest, WithoutFileBothFoldersAreDot) {
  const Folders f = read_with(nullptr);
  EXPECT_EQ(f.workDir, ".");
  EXPECT_EQ(f.modelDir, ".");
}

TEST_F(ModelConfigTest, Settings) {
  for (const ConfigCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const Folders f = read_with(&c.text);
    EXPECT_EQ(f.workDir, c.workDir);
    EXPECT_EQ(f.modelDir, c.modelDir);
  }
}

// A carriage return before each line feed belongs to the line end: every
// file reads the same with either convention, also where the value is
// missing and only the carriage return would follow the blank.
TEST_F(ModelConfigTest, CarriageReturnLineEndsReadTheSame) {
  const std::string extra[] = {"workdir \nmodeldir /m\n", "modeldir /m \nworkdir /w\n"};
  auto check = [&](const std::string& lf) {
    std::string crlf = lf;
    replace_all(crlf, "\n", "\r\n");
    const Folders a = read_with(&lf);
    const Folders b = read_with(&crlf);
    EXPECT_EQ(a.workDir, b.workDir);
    EXPECT_EQ(a.modelDir, b.modelDir);
  };
  for (const ConfigCase& c : kCases) {
    SCOPED_TRACE(c.label);
    check(c.text);
  }
  for (const std::string& text : extra) {
    SCOPED_TRACE(text);
    check(text);
  }
  const std::string crlf = "workdir \r\nmodeldir /m\r\n";
  const Folders f = read_with(&crlf);
  EXPECT_EQ(f.workDir, ".");
  EXPECT_EQ(f.modelDir, "/m");
}

TEST_F(ModelConfigTest, FileIsLookedUpInTheCurrentFolderOnly) {
  write_file(tempDir + "/KZModel.cfg", "modeldir /from-temp\n");
  const Folders f = read_with(nullptr);
  EXPECT_EQ(f.modelDir, ".");
}

}  // namespace
