#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class World;

// The level's pool of reusable objects (impact marks): they wait, inactive, as children of its object until
// something takes them out again. One a level; the first in the scene is the instance.
class ItemPool final : public Component {
public:
    static ItemPool* instance(const World& world);

    static void describe(ClassInfo<ItemPool>&) {}
};

} // namespace fieldops
