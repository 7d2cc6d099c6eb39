// kestravon: lists cameras, browses and sets features, acquires, converts and
// saves images, shows statistics and events, and checks description files.

#include <iostream>

#include "Tool.h"

int main(int argc, char** argv) { return KestravonTool::Run(argc, argv, std::cout, std::cerr); }
