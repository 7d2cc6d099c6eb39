#pragma once
// Everything of the native library an application needs.

#include <Kestravon/ActionCommand.h>
#include <Kestravon/BasePtr.h>
#include <Kestravon/Camera.h>
#include <Kestravon/CodePage.h>
#include <Kestravon/Error.h>
#include <Kestravon/Event.h>
#include <Kestravon/Exception.h>
#include <Kestravon/GCString.h>
#include <Kestravon/Image.h>
#include <Kestravon/ImageStatistics.h>
#include <Kestravon/Interface.h>
#include <Kestravon/InterfaceList.h>
#include <Kestravon/Limits.h>
#include <Kestravon/LogLevel.h>
#include <Kestravon/LoggingEventData.h>
#include <Kestravon/Producer.h>
#include <Kestravon/System.h>
#include <Kestravon/VirtualCameras.h>
