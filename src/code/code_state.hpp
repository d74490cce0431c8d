// State of the code workspace: approved project folders and running commands.
#pragma once

namespace vebo {

struct CodeState {};

}  // namespace vebo
