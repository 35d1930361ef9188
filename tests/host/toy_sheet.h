// A flowsheet of toy blocks built from case text.
#pragma once
#include <sstream>
#include <string>

#include "kolv/case.h"
#include "kolv/flowsheet.h"
#include "toy/toy_blocks.h"

// Parses case text and builds it into sheet, which is constructed from registry and so is declared
// after it; built is true only when both steps succeed.
struct ToySheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  kolv::Case c;
  bool built = false;

  explicit ToySheet(const std::string& text) {
    registry.AddFactory(new toy::ToyFactory);
    std::istringstream in(text);
    built = c.parse(in, "t.case") && c.build(sheet);
  }
  double value(const std::string& block, const std::string& name) {
    // A position of 0 or below counts as no variable and gives -999.0.
    const int p = sheet.find_variable(sheet.find_block(block), name);
    return p > 0 ? sheet.storage().values[static_cast<std::size_t>(p)] : -999.0;
  }
  std::string errors() const {
    std::string all;
    for (const auto& e : c.errors()) all += e + "\n";
    for (const auto& e : sheet.errors()) all += e + "\n";
    return all;
  }
};
