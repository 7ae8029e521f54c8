#pragma once
// Bytes as text that survives links, chats and clipboards: the URL-safe base64 alphabet
// (A-Z a-z 0-9 - _), without padding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

std::string encodeBase64Url(std::span<const uint8_t> bytes);
// nullopt for a character outside the alphabet or a length no encoding has (4k + 1), and for
// unused bits that are not zero, so that every byte string has exactly one text.
std::optional<std::vector<uint8_t>> decodeBase64Url(std::string_view text);
bool isBase64UrlCharacter(char c);

}  // namespace fw
