// The mild-chemistry example on the default network, built as kolv builds
// a case: in the case's folder, with TMPDIR pointing at an empty folder so
// that no stray "KZRXRCfg.dat" changes the network.  For the benchmarks of
// the march and the solve.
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
  std::string tmp;
  bool ok = false;

  MildCase() {
    char dir[] = "/tmp/kzbench-XXXXXX";
    if (mkdtemp(dir)) tmp = dir;
    setenv("TMPDIR", tmp.c_str(), 1);
    registry.AddFactory(new TestFactory);
    kolv::Case c;
    if (!c.read(source_folder() + "/examples/mild/mild.case")) return;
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
  ~MildCase() { rmdir(tmp.c_str()); }
};

}  // namespace
