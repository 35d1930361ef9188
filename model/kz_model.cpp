/*
 * Sets up the catalogue shared by the model blocks: folders, counts, name lists, name-to-position
 * maps and the resolved property columns. The constructor runs the whole sequence, in which each
 * step uses what earlier ones stored. Lookups by name afterwards go through the maps and give -1
 * for an unknown name.
 */
#include "model/kz_model.h"

#include <cstdlib>

#include "model/names.h"

namespace kz {

std::string system_temp_folder() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  // The length is tested after the slash is added, so a 259-character path without one grows to
  // 260 and gives the empty text.
  if (folder.size() > kMaxTempFolderLength) return std::string();
  return folder;
}

}  // namespace kz

namespace {

// The property columns the model code reads, resolved once by name.
struct ColumnMember {
  // A pointer to member, not an address, so one constant table serves every KZModel object.
  int KZModel::*member;
  const char* attribute;
};
const ColumnMember kColumnMembers[] = {
    {&KZModel::colTb, "Tb"},
    {&KZModel::colMW, "MW"},
    {&KZModel::colHVap, "HVap"},
    {&KZModel::colHform, "Hform"},
    {&KZModel::colGform, "Gform"},
    {&KZModel::colCp_a, "Cp_a"},
    {&KZModel::colCp_b, "Cp_b"},
    {&KZModel::colCp_c, "Cp_c"},
    {&KZModel::colCp_d, "Cp_d"},
    {&KZModel::colDensity, "Density"},
    {&KZModel::colCoreCarbonNum, "CoreCarbonNum"},
    {&KZModel::colCore, "Core"},
    {&KZModel::colSPCAtt, "SPCAtt"},
    {&KZModel::colCarbonNum, "CarbonNum"},
    {&KZModel::colHydrogenNum, "HydrogenNum"},
    {&KZModel::colTotalSulfur, "TotalSulfur"},
    {&KZModel::colTotalNitrogen, "TotalNitrogen"},
    {&KZModel::colTotalOxygen, "TotalOxygen"},
    {&KZModel::colAromCarbonNum, "AromCarbonNum"},
    {&KZModel::colAromRingNum, "AromRingNum"},
    {&KZModel::colNaphRingNum, "NaphRingNum"},
    {&KZModel::colThphRingNum, "ThphRingNum"},
    {&KZModel::colPyrrolicRingNum, "PyrrolicRingNum"},
    {&KZModel::colPyrridenicRingNum, "PyrridenicRingNum"},
    {&KZModel::colDBE, "DBE"},
    {&KZModel::colVisA, "VisA"},
    {&KZModel::colVisB, "VisB"},
    {&KZModel::colVisC, "VisC"},
    {&KZModel::colVisD, "VisD"},
    {&KZModel::colCpLiq_a, "CpLiq_a"},
    {&KZModel::colCpLiq_b, "CpLiq_b"},
    {&KZModel::colCpLiq_c, "CpLiq_c"},
    {&KZModel::colHfLiq, "HfLiq"},
};

// Uses find because operator[] would insert an unknown name with the value 0, which is a valid
// position.
int find_position(const std::map<std::string, int>& index, const std::string& name) {
  const auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

}  // namespace

KZModel::KZModel(const char* blockName) : BlockImpl(blockName) {
  // The base's own set-up, called directly.  Its call of define_names goes
  // through the table of virtual operations, but while the base is being
  // constructed the object is a KZModel, so it reaches
  // KZModel::define_names whatever block is being built.
  KZModel::init_model();
}

KZModel::~KZModel() = default;

// The order matters. The "." defaults come before the configuration is read, since that replaces
// only the folders it names; the lists must be allocated before they are filled, filled before the
// maps are built, and the maps built before columns are resolved.
void KZModel::init_model() {
  workDir = ".";
  modelDir = ".";
  read_model_config();
  tempDir = kz::system_temp_folder();
  set_catalogue_sizes();
  define_names();
  build_name_maps();
  resolve_attribute_columns();
}

void KZModel::set_catalogue_sizes() {
  speciesCount = kSpeciesCount;
  reactionCount = kReactionCount;
  molecularCount = kMolecularCount;
  fragmentCount = kFragmentCount;
  familyCount = kFamilyNameCount;
  paramCount = kParamCount;
  ndgvCount = kNdgvCount;
  activityCount = kActivityCount;
  attributeCount = kAttributeCount;
  coreCount = kCoreCount;

  // The counts must be set by now, as they give the array lengths. A repeated call replaces the
  // arrays, so pointers into the old lists become invalid and the names are empty until
  // define_names runs.
  speciesNames = std::make_unique<std::string[]>(static_cast<std::size_t>(speciesCount));
  coreNames = std::make_unique<std::string[]>(static_cast<std::size_t>(coreCount));
  attributeNames = std::make_unique<std::string[]>(static_cast<std::size_t>(attributeCount));
}

void KZModel::define_names() {
  fill_species_names(speciesNames.get(), speciesCount);
  fill_core_names(coreNames.get(), coreCount);
  fill_attribute_names(attributeNames.get(), attributeCount);
}

void KZModel::build_name_maps() {
  // Clearing first keeps names from an earlier run out of the maps when the set-up is repeated.
  speciesIndex.clear();
  attributeIndex.clear();
  // A name given twice keeps its last position.
  for (int i = 0; i < speciesCount; ++i) speciesIndex[speciesNames[i]] = i;
  for (int j = 0; j < attributeCount; ++j) attributeIndex[attributeNames[j]] = j;
}

void KZModel::resolve_attribute_columns() {
  h2Index = species_index_of("H2");
  // Writes each column number into the member its table entry points to. If "Tb" stood at position
  // 3 of attributeNames, colTb would become 3. An absent name stores -1, so a column must be
  // checked before it is used as an index.
  for (const ColumnMember& column : kColumnMembers) this->*column.member = attribute_column(column.attribute);
}

int KZModel::species_index_of(const std::string& name) const { return find_position(speciesIndex, name); }

int KZModel::attribute_column(const std::string& name) const { return find_position(attributeIndex, name); }
