// The data.inp language: the file's only meaning is the language of the
// run, Russian when a line selects it, else English.
#pragma once

#include <filesystem>
#include <optional>

#include "base/language.h"

namespace ph {

// Russian when a line of the file selects it, else English. Throws
// RunEnded (status 1) naming the file when it cannot be opened or read.
Language dataInpLanguage(const std::filesystem::path& dataInp);

// The language of a run without a terminal, data.inp read at most once:
// `given` (--lang), else data.inp in `workDir` when it exists, else
// English. Throws as dataInpLanguage does.
Language runLanguage(std::optional<Language> given, const std::filesystem::path& workDir);

}  // namespace ph
