// The process entry.
#include "lib/startup.hpp"

int main(int argc, char** argv) { return vebo::run(argc, argv); }
