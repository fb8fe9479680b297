// The program's own texts as the whole-program tests expect them: the two
// prompts, the total's label, and the dialogue of two accepted entries.
#pragma once

#include <string>

namespace rangsum::testing {

inline const std::string kFirstPrompt = "BIRINCI SAYIYI GIRIN     : ";
inline const std::string kSecondPrompt = "IKINCI SAYIYI GIRIN      : ";
inline const std::string kTotalLabel = "TOPLAM   :";

// The dialogue for two accepted entries as a redirected output shows it.
inline std::string dialogue(const std::string& first, const std::string& second) {
  return kFirstPrompt + first + "\r\n" + kSecondPrompt + second + "\r\n";
}

}  // namespace rangsum::testing
