// "KZModel.cfg": the optional file that sets the working folder and the
// model folder.  Lines hold a key and a value separated by blanks; keys are
// case-insensitive; anything else is ignored without a message.
#include <cstddef>
#include <map>

#include "model/kz_model.h"
#include "shell/strings.h"
#include "shell/text_file.h"

namespace {

// The file counts only when it is a regular file, and no more than this
// much of it is read: two folder names need far less.
constexpr std::size_t kMaxModelConfigBytes = std::size_t{1} << 20;

}  // namespace

void KZModel::read_model_config() {
  const std::map<std::string, std::string*> keys = {
      {to_upper("workdir"), &workDir},
      {to_upper("modeldir"), &modelDir},
  };

  std::string text;
  if (!read_text_file("KZModel.cfg", kMaxModelConfigBytes, text)) return;
  const std::size_t size = text.size();

  std::size_t at = 0;
  while (at < size && text[at] == '\n') ++at;  // line feeds at the very start

  std::string line;
  while (at < size) {
    // A whole line, however long; a carriage return before the line feed
    // belongs to the line end.
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = size;
    std::size_t stop = end;
    if (end < size && stop > at && text[stop - 1] == '\r') --stop;
    line.assign(text, at, stop - at);
    at = end;
    // All white space after a line, blank lines included.
    while (at < size && is_blank_byte(text[at])) ++at;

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
