// The catalogue's name lists, one "index<TAB>name" record per line in list
// order, printed from the same tables the blocks fill their lists from.
#include <cstdio>
#include <memory>
#include <string>

#include "catalogue/catalogue.h"
#include "kzdump.h"
#include "model/names.h"

namespace {

using Fill = void (*)(std::string*, int);

// Shared body of the list commands: the fill function writes into a temporary array of count
// strings, and the array position becomes the printed index. Each fill function must therefore be
// paired with the count of its own list.
int print_list(Fill fill, int count) {
  const auto names = std::make_unique<std::string[]>(static_cast<std::size_t>(count));
  fill(names.get(), count);
  for (int i = 0; i < count; ++i) std::printf("%d\t%s\n", i, names[i].c_str());
  return 0;
}

// These wrappers bind one fill function to its count and give it the signature the command table
// stores. The argument vector goes unused, since main refuses extra arguments before calling a
// command.
int dump_species(const std::vector<std::string>&) { return print_list(fill_species_names, kSpeciesCount); }
int dump_cores(const std::vector<std::string>&) { return print_list(fill_core_names, kCoreCount); }
int dump_attributes(const std::vector<std::string>&) { return print_list(fill_attribute_names, kAttributeCount); }
int dump_families(const std::vector<std::string>&) { return print_list(fill_family_names, kFamilyNameCount); }
int dump_params(const std::vector<std::string>&) { return print_list(fill_param_names, kParamCount); }
int dump_ndgv(const std::vector<std::string>&) { return print_list(fill_ndgv_names, kNdgvCount); }
int dump_activities(const std::vector<std::string>&) { return print_list(fill_activity_names, kActivityCount); }

}  // namespace

// Each registrar is a static object that enters its command in the table before main looks it up.
// Its variable name contains the line number, so two registrations cannot share a line.
KZDUMP_COMMAND("species", "species names: species index, name", dump_species);
KZDUMP_COMMAND("cores", "core names: core index, name", dump_cores);
KZDUMP_COMMAND("attributes", "species attributes: column, name", dump_attributes);
KZDUMP_COMMAND("families", "reaction families: family code, name", dump_families);
KZDUMP_COMMAND("params", "adjustable parameter names: parameter index, name", dump_params);
KZDUMP_COMMAND("ndgv", "NDGV parameter names: NDGV index, name", dump_ndgv);
KZDUMP_COMMAND("activities", "activity names: activity index, name", dump_activities);
