// A shipped example on the default network (the mild case unless named),
// built as kolv builds a case: in the case's folder, with TMPDIR pointing
// at a fresh folder so that no stray "KZRXRCfg.dat" changes the network.
// Settings for the reactor, when given, go into a "KZRXRCfg.dat" in that
// fresh folder (the example folders hold none).  For the benchmarks of the
// march and the solve.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kolv/case.h"
#include "kolv/flowsheet.h"
#include "plugin/test_factory.h"
#include "reactor/kzeorxr.h"

namespace {

std::string source_folder() {
  std::string file = __FILE__;
  const std::size_t slash = file.find_last_of('/');
  file = slash == std::string::npos ? "." : file.substr(0, slash);
  return file + "/..";
}

struct MildCase {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  KZEORXR* reactor = nullptr;
  std::string tmp, config;
  bool ok = false;

  explicit MildCase(const std::string& example = "mild", const std::string& settings = "") {
    char dir[] = "/tmp/kzbench-XXXXXX";
    if (mkdtemp(dir)) tmp = dir;
    setenv("TMPDIR", tmp.c_str(), 1);
    if (!settings.empty()) {
      config = tmp + "/KZRXRCfg.dat";
      if (std::FILE* f = std::fopen(config.c_str(), "w")) {
        std::fputs(settings.c_str(), f);
        std::fclose(f);
      }
    }
    registry.AddFactory(new TestFactory);
    kolv::Case c;
    if (!c.read(source_folder() + "/examples/" + example + "/" + example + ".case")) return;
    kolv::ScopedFolder inside(c.folder());
    if (!inside.ok() || !c.build(sheet)) {
      for (const auto& e : c.errors()) std::fprintf(stderr, "%s\n", e.c_str());
      return;
    }
    sheet.watch_writes(false);
    for (int b = 0; b < sheet.block_count(); ++b)
      if (auto* r = dynamic_cast<KZEORXR*>(sheet.slot(b).impl)) reactor = r;
    ok = reactor != nullptr;
  }
  ~MildCase() {
    if (!config.empty()) unlink(config.c_str());
    rmdir(tmp.c_str());
  }
};

}  // namespace
