#pragma once
// The cloud JSON database: nodes owned by users, read and written by the signed-in one.
#include <functional>
#include <string>

#include "platform/services/CloudDatabase.hpp"
#include "platform/services/simulated/Delivery.hpp"

namespace zest::services::sim {

class SimCloud : public CloudDatabase {
public:
    explicit SimCloud(Shared& s) : s_(s) {}
    void read(const std::string& path, std::function<void(const DbRead&)> done) override;
    void write(const std::string& path, const std::string& raw,
               std::function<void(TaskStatus, const std::string&)> done) override;
    std::string describe(const std::string& path) const override { return "https://zest-sim.firebaseio.test/" + path; }

private:
    Shared& s_;
};

}  // namespace zest::services::sim
