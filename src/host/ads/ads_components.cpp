#include "host/ads/ads_components.hpp"

namespace fieldops {

void register_ads_components(Registry& /*registry*/) {}

} // namespace fieldops
