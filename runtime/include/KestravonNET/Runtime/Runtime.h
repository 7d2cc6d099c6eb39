#pragma once
// Everything the runtime services offer.

#include <KestravonNET/Runtime/Collections.h>
#include <KestravonNET/Runtime/Delegate.h>
#include <KestravonNET/Runtime/Event.h>
#include <KestravonNET/Runtime/Exception.h>
#include <KestravonNET/Runtime/ExceptionData.h>
#include <KestravonNET/Runtime/Exceptions.h>
#include <KestravonNET/Runtime/IDisposable.h>
#include <KestravonNET/Runtime/LocalTime.h>
#include <KestravonNET/Runtime/Parse.h>
#include <KestravonNET/Runtime/StackTrace.h>
#include <KestravonNET/Runtime/Trace.h>
