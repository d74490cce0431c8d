// Start-up: builds the application and runs the main loop until it exits.
#pragma once

namespace vebo {

int run(int argc, char** argv);

}  // namespace vebo
