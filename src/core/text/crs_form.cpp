#include "core/text/crs_form.h"

#include <cctype>

#include "core/text/ascii_case.h"

namespace qm {

namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// KEYWORD[ or KEYWORD( at the start.
bool IsWkt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWordChar(text[i])) ++i;
  if (i == 0 || std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i < text.size() && (text[i] == '[' || text[i] == '(');
}

// Every token +key or +key=value, none read from a file or an address.
bool IsSafeProj(std::string_view text) {
  bool any = false;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    if (token.size() < 2 || token[0] != '+' || !IsWordChar(token[1])) return false;
    const std::size_t eq = token.find('=');
    const std::string key =
        AsciiLower(token.substr(1, eq == std::string_view::npos ? token.npos : eq - 1));
    const std::string_view value = eq == std::string_view::npos ? "" : token.substr(eq + 1);
    if (key == "init" || value.find('/') != std::string_view::npos ||
        value.find('\\') != std::string_view::npos)
      return false;
    any = true;
    i = end;
  }
  return any;
}

}  // namespace

CrsForm CrsFormOf(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (IsWkt(text)) return CrsForm::Wkt;
  if (!text.empty() && text.front() == '+')
    return IsSafeProj(text) ? CrsForm::Proj : CrsForm::Unknown;
  const std::string head = AsciiLower(text.substr(0, 10));
  if (head.starts_with("projection") && text.size() > 10 && IsBlank(text[10]))
    return CrsForm::ArcInfo;
  return CrsForm::Unknown;
}

}  // namespace qm
