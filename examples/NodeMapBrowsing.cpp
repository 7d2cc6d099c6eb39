// Walks the camera's node map from its Root category, printing every
// readable feature with its value, and looks one node up by name.

#include <KestravonNET/KestravonNET.h>

#include <iostream>
#include <string>

using namespace KestravonNET;

// Recurses depth first and keeps no record of visited nodes, so a feature listed under two
// categories prints twice, and categories must not contain each other. A null node prints nothing,
// because both casts then yield null.
static void Walk(const std::shared_ptr<GenApi::INode>& node, int depth) {
  // Two spaces per level: Root at depth 0 has none, a feature two levels down has four.
  const std::string indent(depth * 2, ' ');
  if (const auto category = std::dynamic_pointer_cast<GenApi::ICategory>(node)) {
    std::cout << indent << node->Name() << '\n';
    for (const auto& feature : category->Features()) Walk(feature, depth + 1);
  } else if (const auto value = std::dynamic_pointer_cast<GenApi::IValue>(node); value && node->IsReadable()) {
    std::cout << indent << node->Name() << " = " << value->ToString() << '\n';
  }
}

int main() {
  try {
    ManagedSystem system;
    CameraList cameras = system.GetCameras();
    const auto camera = cameras.at(0);
    // Init hands back the node map, so every read through it comes before DeInit.
    const std::shared_ptr<GenApi::INodeMap> nodeMap = camera->Init();
    Walk((*nodeMap)["Root"], 0);

    const auto width = nodeMap->GetNode<GenApi::IInteger>("Width");
    std::cout << "Width " << width->Value() << " in [" << width->Min() << ", " << width->Max() << "] step "
              << width->Increment() << '\n';
    camera->DeInit();
    // Covers the whole list, though only the first camera was initialised.
    for (const auto& c : cameras) c->Dispose();
    return 0;
  } catch (const KestravonException& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
