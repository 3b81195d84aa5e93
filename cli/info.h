// What `dotsweep-cli info` reports about a drawing, as text and as JSON.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "jww/Failure.h"

namespace cli {

// What a drawing holds, or why it cannot be read.
struct TDescription {
  std::optional<nlohmann::json> info;
  jww::TFailure failure;
};

// Reads the drawing at `path`.
TDescription DescribeDrawing(const std::filesystem::path& path);

// Human-readable form of DescribeDrawing's result.
std::string FormatDescription(const nlohmann::json& info);

}  // namespace cli
