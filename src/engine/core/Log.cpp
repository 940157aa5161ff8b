/*
 * Passes each line with its error flag to the sink first, then to the tap, skipping whichever is
 * unset.
 */
#include "engine/core/Log.hpp"

#include "platform/LogSink.hpp"

namespace zest {

void Log::line(std::string_view text) { write(text, false); }
void Log::error(std::string_view text) { write(text, true); }

void Log::write(std::string_view text, bool error) {
    if (sink_) sink_->write(text, error);
    if (tap_) tap_(text, error);
}

}  // namespace zest
