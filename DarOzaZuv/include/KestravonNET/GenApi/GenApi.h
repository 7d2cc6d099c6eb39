#pragma once
// The node access layer: node wrappers, node maps and ports.

#include <KestravonNET/GenApi/BoolNode.h>
#include <KestravonNET/GenApi/Category.h>
#include <KestravonNET/GenApi/Command.h>
#include <KestravonNET/GenApi/EnumEntry.h>
#include <KestravonNET/GenApi/EnumValue.h>
#include <KestravonNET/GenApi/Enumeration.h>
#include <KestravonNET/GenApi/Enums.h>
#include <KestravonNET/GenApi/Float.h>
#include <KestravonNET/GenApi/IDeviceInfo.h>
#include <KestravonNET/GenApi/INode.h>
#include <KestravonNET/GenApi/INodeMap.h>
#include <KestravonNET/GenApi/IPort.h>
#include <KestravonNET/GenApi/IValues.h>
#include <KestravonNET/GenApi/Integer.h>
#include <KestravonNET/GenApi/NativeHandle.h>
#include <KestravonNET/GenApi/Node.h>
#include <KestravonNET/GenApi/NodeMap.h>
#include <KestravonNET/GenApi/Port.h>
#include <KestravonNET/GenApi/PortNode.h>
#include <KestravonNET/GenApi/Property.h>
#include <KestravonNET/GenApi/Register.h>
#include <KestravonNET/GenApi/StringNode.h>
#include <KestravonNET/GenApi/Version.h>
