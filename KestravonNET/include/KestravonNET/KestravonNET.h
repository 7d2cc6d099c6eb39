#pragma once
// Everything an application needs of the object layer.

#include <Kestravon/Exception.h>
#include <KestravonNET/ActionCommandResult.h>
#include <KestravonNET/Base/Exceptions.h>
#include <KestravonNET/Error.h>
#include <KestravonNET/FeatureEnums.h>
#include <KestravonNET/GenApi/GenApi.h>
#include <KestravonNET/IManagedImage.h>
#include <KestravonNET/IManagedSystem.h>
#include <KestravonNET/ImageEnums.h>
#include <KestravonNET/ImageFileOptions.h>
#include <KestravonNET/KestravonException.h>
#include <KestravonNET/LibraryVersion.h>
#include <KestravonNET/ManagedChunkData.h>
#include <KestravonNET/ManagedImage.h>
#include <KestravonNET/ManagedImageStatistics.h>
#include <KestravonNET/ManagedLogEventCallback.h>
#include <KestravonNET/ManagedLoggingEvent.h>
#include <KestravonNET/ManagedLoggingEventData.h>
#include <KestravonNET/ManagedLoggingLevel.h>
#include <KestravonNET/ManagedSystem.h>
#include <KestravonNET/PixelFormatEnums.h>
#include <KestravonNET/Runtime/Runtime.h>
#include <KestravonNET/StringTools.h>
#include <KestravonNET/Translate.h>
