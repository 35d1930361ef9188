// KZModel: the common model base of the reactor block and the parameter
// block.  It lies between the adapter base BlockImpl and the concrete
// blocks and gives both the same catalogue: the ten catalogue counts, the
// species, core and attribute name lists with their name maps, the property
// columns the model code reads, resolved once by name, and the folders in
// which configuration files are looked up.  Everything is set up while the
// base is constructed; afterwards the blocks only read it, except that the
// reactor block installs its copy of the species property table.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "model/species_props.h"
#include "shell/block_impl.h"

// minipack: packs a dense Jacobian that a model delivers row by row into
// column-major storage (entry of row k and column i at i * ld + k).
class minipack {
 public:
  virtual ~minipack() = default;
  // Square form: n rows and n columns.
  virtual void pack_jacobian(int n, void* c1, void* c2, double* out, int ld, void* ignored, void* c3,
                             void* c4) = 0;
  // n rows and m columns; positions n to ld - 1 of each column are not written.
  virtual void pack_jacobian_rect(int n, int m, void* c1, void* c2, double* out, int ld, void* ignored,
                                  void* c3, void* c4) = 0;
};

class KZModel : public BlockImpl, public minipack {
 public:
  // Sets every member but speciesProps: folders, "KZModel.cfg", the
  // temporary folder, the counts, the three name lists, the maps and the
  // resolved columns.
  explicit KZModel(const char* blockName);
  ~KZModel() override;

  // The catalogue counts, fixed constants of the library.
  int speciesCount = 0;    // 2931: length of speciesNames, rows of speciesProps
  int reactionCount = 0;   // 6527
  int molecularCount = 0;  // 2696: the gases and the molecular lumps, first in speciesNames
  int fragmentCount = 0;   // 235: the core and side-chain fragments that follow them
  int familyCount = 0;     // 21
  int paramCount = 0;      // 11775
  int ndgvCount = 0;       // 55
  int activityCount = 0;   // 6549
  int attributeCount = 0;  // 44: columns of speciesProps
  int coreCount = 0;       // 181

  std::unique_ptr<std::string[]> speciesNames;    // position = species index
  std::unique_ptr<std::string[]> coreNames;       // position = core index
  std::unique_ptr<std::string[]> attributeNames;  // position = column of speciesProps

  // The block's copy of the species property table; empty in the model
  // base.  The reactor block fills it once with copy_species_props.
  SpeciesRows speciesProps;

  std::map<std::string, int> speciesIndex;    // species name -> species index
  std::map<std::string, int> attributeIndex;  // attribute name -> column

  std::string workDir;   // "." unless "KZModel.cfg" sets it
  std::string tempDir;   // the system's temporary folder with "/" at its end; empty if unavailable
  std::string modelDir;  // "." unless "KZModel.cfg" sets it

  int h2Index = -1;  // species index of "H2"

  // Property columns resolved by attribute name; -1 for an absent name.
  int colTb = -1;
  int colMW = -1;
  int colHVap = -1;
  int colHform = -1;
  int colGform = -1;
  int colCp_a = -1;
  int colCp_b = -1;
  int colCp_c = -1;
  int colCp_d = -1;
  int colDensity = -1;
  int colCoreCarbonNum = -1;
  int colCore = -1;
  int colSPCAtt = -1;
  int colCarbonNum = -1;
  int colHydrogenNum = -1;
  int colTotalSulfur = -1;
  int colTotalNitrogen = -1;
  int colTotalOxygen = -1;
  int colAromCarbonNum = -1;
  int colAromRingNum = -1;
  int colNaphRingNum = -1;
  int colThphRingNum = -1;
  int colPyrrolicRingNum = -1;
  int colPyrridenicRingNum = -1;
  int colDBE = -1;
  int colVisA = -1;
  int colVisB = -1;
  int colVisC = -1;
  int colVisD = -1;
  int colCpLiq_a = -1;
  int colCpLiq_b = -1;
  int colCpLiq_c = -1;
  int colHfLiq = -1;

  // Fills speciesNames, coreNames and attributeNames in list order.  Each
  // block overrides it with its own catalogue builder, which stores the
  // same texts again; the base's constructor reaches this one.
  virtual void define_names();
  // Not called by the library.
  virtual void reserved_hook() = 0;
  // Writes row k of a dense Jacobian into rows[k] (ld doubles) for k < n;
  // c1 to c4 are passed through from the packing operations.
  virtual void row_jacobian(void* c1, void* c2, double** rows, int n, int ld, void* c3, void* c4) = 0;
  // Forward-difference Jacobian J[k][i] = d f_k / d x_i of eval_functions at
  // x, given f0 = f(x).  x is perturbed one entry at a time and restored bit
  // for bit; the divisor is the step as represented, (x + h) - x.
  virtual void fd_jacobian(int n, double* x, const double* f0, double** J);
  // Writes the n function values at x into f.
  virtual void eval_functions(double* x, double* f, int n, int reservedA, int reservedB) = 0;
  // The set-up sequence of the constructor.
  virtual void init_model();

  void pack_jacobian(int n, void* c1, void* c2, double* out, int ld, void* ignored, void* c3, void* c4) override;
  void pack_jacobian_rect(int n, int m, void* c1, void* c2, double* out, int ld, void* ignored, void* c3,
                          void* c4) override;

  // Reads "KZModel.cfg" of the current folder into workDir and modelDir.
  void read_model_config();
  // Sets the ten counts and allocates the three name lists with empty names.
  void set_catalogue_sizes();
  // Rebuilds speciesIndex and attributeIndex from the name lists.
  void build_name_maps();
  // Sets h2Index and the column members from the maps.
  void resolve_attribute_columns();

  // Position of the name, -1 when it is not a species (or attribute) name.
  // Exact, case-sensitive comparison; a lookup never adds an entry.
  int species_index_of(const std::string& name) const;
  int attribute_column(const std::string& name) const;

  // A new copy of the built-in species property table: speciesCount rows
  // of attributeCount columns, owned by the caller.
  SpeciesRows copy_species_props() const;
};

namespace kz {
// The system's temporary folder: $TMPDIR when it is set and not empty,
// otherwise "/tmp", always with "/" at its end; the empty text when the
// folder needs more than kMaxTempFolderLength characters.
constexpr std::size_t kMaxTempFolderLength = 259;
std::string system_temp_folder();
}  // namespace kz
