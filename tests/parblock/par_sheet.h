// Helpers for driving parameter blocks through the host stand-in's
// flowsheet, as the host does.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kolv/flowsheet.h"
#include "parblock/kzeorxr_par.h"
#include "plugin/test_factory.h"

namespace partest {

// Makes blocks of type "PARTEST" with the function given: lets a test put a
// parameter block with one definer replaced into a flowsheet.
class MakerFactory : public ZELBlkFactory {
 public:
  explicit MakerFactory(std::function<ZELEOBlock*(const char*)> make) : make_(std::move(make)) {}
  void destroy_factory() override { delete this; }
  ZELEOBlock* create_block(const char* name, const block_request* r) override {
    return r && std::string(r->type) == "PARTEST" ? make_(name) : nullptr;
  }
  const char* factory_name() override { return "PARTEST"; }
  const char* error_text() override { return ""; }
  void* null_answer() override { return nullptr; }

 private:
  std::function<ZELEOBlock*(const char*)> make_;
};

// A registry with the library's factory (and a maker for test blocks), and
// a flowsheet over it.
struct Sheet {
  ZELFactoryLib registry;
  kolv::Flowsheet sheet{registry};
  Sheet() { registry.AddFactory(new TestFactory); }
  explicit Sheet(std::function<ZELEOBlock*(const char*)> make) : Sheet() {
    registry.AddFactory(new MakerFactory(std::move(make)));
  }
  KZEORXRPar* add(const std::string& type, const std::string& name) {
    return dynamic_cast<KZEORXRPar*>(sheet.add_block(type, name));
  }
  const kolv::Storage& st() const { return sheet.storage(); }
  std::string errors() const {
    std::string all;
    for (const auto& e : sheet.errors()) all += e + "\n";
    return all;
  }
};

inline std::vector<int> port_positions(ZELEOBlockImpl& block, const char* name) {
  zel_port* port = block.port_get(name);
  return port ? port->positions() : std::vector<int>{};
}

// The five parameter ports in creation order.
inline const std::vector<std::string>& parameter_ports() {
  static const std::vector<std::string> names = {"RXRGEOMETRY", "RFACT", "RXNACT", "RXNRTK", "RXNMISC"};
  return names;
}

}  // namespace partest
