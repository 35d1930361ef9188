// "KZModel.cfg": the optional file that sets the working folder and the
// model folder.  Lines hold a key and a value separated by blanks; keys are
// case-insensitive; anything else is ignored without a message.
#include <cstdio>
#include <map>
#include <memory>

#include "model/kz_model.h"
#include "shell/strings.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void KZModel::read_model_config() {
  const std::map<std::string, std::string*> keys = {
      {to_upper("workdir"), &workDir},
      {to_upper("modeldir"), &modelDir},
  };

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen("KZModel.cfg", "rb"));
  if (!file) return;
  std::FILE* in = file.get();

  int c = std::getc(in);
  while (c == '\n') c = std::getc(in);  // line feeds at the very start

  std::string line;
  while (c != EOF) {
    // A whole line, however long; a carriage return before the line feed
    // belongs to the line end.
    line.clear();
    while (c != EOF && c != '\n') {
      line.push_back(static_cast<char>(c));
      c = std::getc(in);
    }
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    // All white space after a line, blank lines included.
    while (c != EOF && is_blank_byte(static_cast<char>(c))) c = std::getc(in);

    std::vector<std::string> pieces = split(line, " ");
    if (pieces.size() < 2) continue;
    std::string key = pieces[0];
    trim_left(key);
    trim_right(key);
    const auto setting = keys.find(to_upper(key));
    if (setting == keys.end()) continue;
    std::string value = pieces[1];
    trim_left(value);
    trim_right(value);
    *setting->second = value;
  }
}
