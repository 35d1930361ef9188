// Construction and destruction of the reactor block.
#include "reactor/kzeorxr.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "reactor/config_search.h"
#include "shell/strings.h"

namespace {

std::unique_ptr<std::string[]> empty_names(int count) {
  return std::make_unique<std::string[]>(static_cast<std::size_t>(count > 0 ? count : 0));
}

}  // namespace

KZEORXR::KZEORXR(const char* blockName, int MinLumpCarbon, int LumpCarbonInterval, int EnergyMode, int MaxCarbon,
                 int MaxTb, int MaxDBE)
    : KZModel(blockName), lsodapack(), KZEORXRInterface() {
  can_supply_derivatives(true);
  can_supply_pattern(true);
  pat_set_ini_type(1);

  reactionNames = empty_names(reactionCount);
  paramNames = empty_names(paramCount);
  ndgvNames = empty_names(ndgvCount);
  familyNames = empty_names(familyCount);
  activityNames = empty_names(activityCount);
  KZEORXR::define_names();

  reactorConfig = new_reactor_config(coreCount, molecularCount);
  const ReactorConfig& c = *reactorConfig;
  if (read_reactor_config()) {
    zoneCount = c.Spline_No;
    pointsPerZone = c.Spline_Order + 1;
    energyMode = c.EnergyMode;
    zoneFractions = c.Spline_Prof;
    minLumpCarbon = c.MinLumpCarbon;
    lumpCarbonInterval = c.LumpCarbonInterval;
    maxCarbon = c.MaxCarbon;
    maxTb = c.MaxTb;
    maxDbe = c.MaxDBE;
    reactorType = c.ReactorType;
    armMode = c.ARMMode;
    armMinAroRingNum = c.ARMMinARORingNum;
    armMinTotalRingNum = c.ARMMinTotalRingNum;
    armMinDbe = c.ARMMinDBE;
    armMinScLength = c.ARMMinSCLength;
    refTemp = c.RefTemp;
    tempDepartureFunctionMode = c.TempDepartureFunctionMode;
  } else {
    // The built-in settings: the record keeps its defaults.  The type
    // string's energy mode is held to the two modes the block has, as the
    // file's is.
    zoneCount = 3;
    pointsPerZone = 3;
    energyMode = EnergyMode == 0 || EnergyMode == 1 ? EnergyMode : c.EnergyMode;
    zoneFractions = {0.48, 0.32, 0.2};
    minLumpCarbon = MinLumpCarbon;
    lumpCarbonInterval = LumpCarbonInterval;
    maxCarbon = MaxCarbon;
    maxTb = MaxTb;
    maxDbe = MaxDBE;
    reactorType = 0;
    armMode = 0;
    armMinAroRingNum = 4;
    armMinTotalRingNum = 4;
    armMinDbe = 13;
    armMinScLength = 1;
    refTemp = 644;
    tempDepartureFunctionMode = 0;
  }

  speciesActive.assign(static_cast<std::size_t>(speciesCount), 1);
  speciesExcluded.assign(static_cast<std::size_t>(speciesCount), 0);
  for (std::vector<int>* flags : {&fragIndividual, &fragIndividualShort, &fragSideChainUsed, &fragSideChainLong,
                                  &fragSideChainShort, &fragCoreUsed, &fragCoreMark})
    flags->assign(static_cast<std::size_t>(speciesCount), 0);
  coreMaxSideChainLength.assign(static_cast<std::size_t>(coreCount), -1);
  maxSideChainLength = 0;

  setup_network();
}

KZEORXR::KZEORXR(const char* blockName, const BlockTypeRequest& type)
    : KZEORXR(blockName, type.integers.minLumpCarbon, type.integers.lumpCarbonInterval, type.integers.energyMode,
              type.integers.maxCarbon, type.integers.maxTb, type.integers.maxDbe) {
  const std::array<std::string, 6>& pieces = type.pieces;
  if (!settingsFile.empty() && std::any_of(pieces.begin(), pieces.end(), [](const auto& p) { return !p.empty(); })) {
    // The file's settings replace all six: every integer given goes unused,
    // whatever the factory made of it.
    for (std::size_t k = 0; k < pieces.size(); ++k)
      if (!pieces[k].empty())
        typeStringNotes.push_back(std::string(kReactorIntegerNames[k]) + " " + shown_piece(pieces[k]) +
                                  " unused: the settings come from " + shown_path(settingsFile));
    return;
  }
  typeStringNotes = type.notes;
  // The block has two energy modes: the constructor holds any other value
  // to the default, as the file's reader does.  Its note goes after those
  // on the integers before it, in the order of the pieces.
  if (pieces[2].empty() || energyMode == type.integers.energyMode) return;
  auto at = typeStringNotes.begin();
  for (auto note = typeStringNotes.begin(); note != typeStringNotes.end(); ++note)
    for (std::size_t k = 0; k <= 2; ++k)
      if (note->rfind(std::string(kReactorIntegerNames[k]) + " ", 0) == 0) at = note + 1;
  typeStringNotes.insert(at, "EnergyMode " + shown_piece(pieces[2]) + " refused: outside 0 .. 1 (the default " +
                                 std::to_string(energyMode) + " stands)");
}

// Every member is a container or an owning pointer: the block releases each
// once, and a construction that fails part-way releases what it made.  The
// integrator's work arrays kept for its marches go with its integrator part.
KZEORXR::~KZEORXR() = default;

void KZEORXR::define_names() {
  fill_species_names(speciesNames.get(), speciesCount);
  fill_core_names(coreNames.get(), coreCount);
  fill_reaction_names(reactionNames.get(), reactionCount);
  fill_family_names(familyNames.get(), familyCount);
  fill_param_names(paramNames.get(), paramCount);
  fill_ndgv_names(ndgvNames.get(), ndgvCount);
  fill_activity_names(activityNames.get(), activityCount);
  fill_attribute_names(attributeNames.get(), attributeCount);
}

void KZEORXR::reserved_hook() {}
void KZEORXR::row_jacobian(void*, void*, double**, int, int, void*, void*) {}
void KZEORXR::eval_functions(double*, double*, int, int, int) {}

SpeciesThermo KZEORXR::species_thermo(int species, double T) const {
  return ::species_thermo(speciesProps[static_cast<std::size_t>(species)].get(), columns, T);
}

ReactionThermoAt KZEORXR::reaction_thermo_at(int k, double T) const {
  return ::reaction_thermo_at(*activeReactions[static_cast<std::size_t>(k)], speciesProps, columns, T);
}

bool KZEORXR::read_reactor_config() {
  fill_config_keys(configKeys);
  // The working folder, the model folder, then the temporary folder, where
  // only the user's own file counts.
  ConfigSearch found = search_reactor_config({{".", false, "the working folder"},
                                              {modelDir, false, "the model folder"},
                                              {tempDir, true, "the temporary folder"}});
  settingsPassedOver = std::move(found.passedOver);
  if (found.path.empty()) return false;
  const ConfigNames names{coreNames.get(), coreCount, speciesNames.get(), molecularCount};
  std::vector<std::string> notes = std::move(found.notes);
  parse_reactor_config(found.text, configKeys, names, *reactorConfig, &notes);
  settingsFile = std::move(found.path);
  settingsFolder = found.role;
  settingsNotes = std::move(notes);
  return true;
}

std::string KZEORXR::grid_line() const {
  std::string line = std::string("grid: ") + (lumping() ? "lumping" : "fragment") + " mode, " +
                     std::to_string(zoneCount) + (zoneCount == 1 ? " zone" : " zones") + " of " +
                     std::to_string(pointsPerZone) + (pointsPerZone == 1 ? " point" : " points") +
                     ", zone ends at Z";
  // The normalised position along the bed, as the march's point lines give it.
  double end = 0.0;
  for (const double fraction : zoneFractions) {
    end += fraction;
    char text[32];
    std::snprintf(text, sizeof text, " %.6g", end);
    line += text;
  }
  return line;
}

void KZEORXR::say_settings() {
  if (settingsSaid) return;
  settingsSaid = true;
  std::string passedOver;
  for (const std::string& entry : settingsPassedOver) passedOver += (passedOver.empty() ? "; passed over " : ", ") + entry;
  if (!settingsFile.empty())
    report("settings from %s (%s)%s", shown_path(settingsFile).c_str(), settingsFolder, passedOver.c_str());
  else if (passedOver.empty())
    report("built-in settings: no %s in the working folder, the model folder or the temporary folder",
           kReactorConfigFile);
  else
    report("built-in settings: no %s to read in the working folder, the model folder or the temporary folder%s",
           kReactorConfigFile, passedOver.c_str());
  report("%s", grid_line().c_str());
  for (const std::string& note : settingsNotes) report("%s: %s", kReactorConfigFile, note.c_str());
  for (const std::string& note : typeStringNotes) report("type string: %s", note.c_str());
}
