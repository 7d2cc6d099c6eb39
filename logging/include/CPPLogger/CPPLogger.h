#pragma once
// Everything the native logging service offers.

#include <CPPLogger/LogType.h>
#include <CPPLogger/Logger.h>
#include <CPPLogger/VaskelAppender.h>
