#pragma once
// The GenICam engine: interfaces, node map, callbacks, adapters.

#include <Kestravon/GenApi/ChunkAdapter.h>
#include <Kestravon/GenApi/ChunkPort.h>
#include <Kestravon/GenApi/EnumEntryNode.h>
#include <Kestravon/GenApi/EventAdapter.h>
#include <Kestravon/GenApi/EventPort.h>
#include <Kestravon/GenApi/IBase.h>
#include <Kestravon/GenApi/IBoolean.h>
#include <Kestravon/GenApi/ICategory.h>
#include <Kestravon/GenApi/ICommand.h>
#include <Kestravon/GenApi/IDeviceInfo.h>
#include <Kestravon/GenApi/IEnumEntry.h>
#include <Kestravon/GenApi/IEnumeration.h>
#include <Kestravon/GenApi/IFloat.h>
#include <Kestravon/GenApi/IInteger.h>
#include <Kestravon/GenApi/INode.h>
#include <Kestravon/GenApi/INodeMap.h>
#include <Kestravon/GenApi/IObject.h>
#include <Kestravon/GenApi/IPort.h>
#include <Kestravon/GenApi/IRegister.h>
#include <Kestravon/GenApi/ISelector.h>
#include <Kestravon/GenApi/IString.h>
#include <Kestravon/GenApi/IValue.h>
#include <Kestravon/GenApi/NodeCallback.h>
#include <Kestravon/GenApi/NodeMap.h>
#include <Kestravon/GenApi/Types.h>
