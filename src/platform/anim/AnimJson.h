#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Schema.h"

// Small helpers shared by the animation file readers.
namespace platform::animjson {

// One JSON pointer segment (RFC 6901: '~' as "~0", '/' as "~1").
std::string Escape(std::string_view key);
std::string Child(const std::string& ptr, std::string_view key);
std::string Child(const std::string& ptr, size_t index);

// Reports every key of `j` (an object) that is not in `known`; `what` names the thing.
void CheckKeys(const json& j, std::initializer_list<std::string_view> known, const LoadContext& ctx,
               const std::string& ptr, std::string_view what);

// Reads an optional member; false (with an error) when it is there but of the wrong kind.
bool ReadNumber(const json& j, std::string_view key, float& out, const LoadContext& ctx,
                const std::string& ptr);
bool ReadBool(const json& j, std::string_view key, bool& out, const LoadContext& ctx,
              const std::string& ptr);
bool ReadString(const json& j, std::string_view key, std::string& out, const LoadContext& ctx,
                const std::string& ptr);

// Parses JSON with comments; on failure appends an error for `file` and returns false.
bool Parse(const std::string& text, const std::string& file, json& out,
           std::vector<LoadError>& errors);

}  // namespace platform::animjson
