#include "engine/core/Wiring.hpp"

#include "engine/core/Behaviour.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"

namespace zest {

namespace {

/// Notes the object fields that hold no object; every other kind of field is not a reference.
class UnsetReferences final : public SelectiveFieldVisitor {
public:
    UnsetReferences(const char* type, std::vector<std::string>& out) : type_(type), out_(out) {}
    void field(const char* name, const GameObject* v) override {
        if (!v) out_.push_back(std::string(type_) + "." + name);
    }
    void handle(const char*, const GameObject*) override {}  // null whenever there is none

private:
    const char* type_;
    std::vector<std::string>& out_;
};

}  // namespace

std::vector<std::string> missingReferences(const World& world) {
    std::vector<std::string> missing;
    world.forEachBehaviour([&](const Behaviour& b) {
        UnsetReferences visitor(b.typeName(), missing);
        b.inspect(visitor);
    });
    return missing;
}

int reportMissingReferences(World& world, const char* scene) {
    std::vector<std::string> missing = missingReferences(world);
    for (const std::string& m : missing)
        world.log.error(std::string("The ") + scene + " scene was built without " + m +
                        ": the code that reaches through it takes it as set");
    return int(missing.size());
}

}  // namespace zest
