#include "host/framework/player_status.hpp"

#include <algorithm>

namespace fieldops {

void PlayerStatus::GiveKey(std::string key) {
    if (!HasKey(key)) keys.push_back(std::move(key));
}

bool PlayerStatus::HasKey(const std::string& key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace fieldops
