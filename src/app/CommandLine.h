#pragma once

#include <optional>
#include <string>
#include <vector>

/// The answer to the arguments every Unix program answers without starting: the usage for
/// --help or -h, the version for --version. Nothing for any other arguments, which Norvale
/// ignores as it starts.
std::optional<std::string> AnswerWithoutStarting(const std::vector<std::string>& arguments);
