/*
 * Allocates a reaction record and presets its arrays, sized by the four counts, for the caller to
 * fill.
 */
#include "reactions/reaction_record.h"

#include <algorithm>
#include <new>

namespace {
// T follows the preset value, so -1 gives an int array and 0.0 a double one.
template <typename T>
std::unique_ptr<T[]> preset_array(int count, T value) {
  // Checked before the cast, which would turn -1 into the largest size_t.
  if (count < 0) throw std::bad_array_new_length();
  std::unique_ptr<T[]> a(new T[static_cast<std::size_t>(count)]);
  std::fill(a.get(), a.get() + count, value);
  return a;
}
}  // namespace

std::unique_ptr<ReactionRecord> new_reaction_record(int reactantCount, int productCount, int activityRefCount,
                                                    int kadsParamCount) {
  auto r = std::make_unique<ReactionRecord>();
  r->reactantCount = reactantCount;
  r->productCount = productCount;
  r->activityRefCount = activityRefCount;
  r->kadsParamCount = kadsParamCount;
  r->reactants = preset_array(reactantCount, -1);
  r->products = preset_array(productCount, -1);
  r->reactantCoefs = preset_array(reactantCount, 0.0);
  r->productCoefs = preset_array(productCount, 0.0);
  r->activityRefs = preset_array(activityRefCount, -1);
  // A count of 0 or less leaves kadsParams null instead of throwing.
  if (kadsParamCount > 0) r->kadsParams = preset_array(kadsParamCount, -1);
  return r;
}
