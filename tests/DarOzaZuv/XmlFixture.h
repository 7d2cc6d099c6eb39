#pragma once
// A small GenICam description with one node of every kind the node layer
// wraps, over the object layer's memory port (ObjectMemoryPort.h).

#include <KestravonNET/GenApi/GenApi.h>

#include "ObjectMemoryPort.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KestravonTest {

// One node of every kind the node layer wraps, over the Device port.
inline const char* const kCameraXml = R"(<?xml version="1.0"?>
<RegisterDescription ModelName="Model" VendorName="Vendor" ToolTip="Tip" StandardNameSpace="GEV"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="2" MinorVersion="3" SubMinorVersion="4"
  ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root">
    <pFeature>Width</pFeature>
    <pFeature>Mode</pFeature>
    <pFeature>Exposure</pFeature>
  </Category>
  <IntReg Name="Width">
    <ToolTip>Image width</ToolTip>
    <Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Integer Name="Gain">
    <Value>5</Value><Min>0</Min><Max>10</Max>
  </Integer>
  <Integer Name="Flag">
    <Value>0</Value><Representation>Boolean</Representation>
  </Integer>
  <Float Name="Exposure">
    <Value>1.5</Value><Min>0</Min><Max>100</Max><Unit>us</Unit>
  </Float>
  <Boolean Name="Enable">
    <pValue>EnableReg</pValue>
  </Boolean>
  <IntReg Name="EnableReg">
    <Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <StringReg Name="Label">
    <Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </StringReg>
  <Command Name="Start">
    <pValue>StartReg</pValue><CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="StartReg">
    <Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="On"><Value>1</Value></EnumEntry>
    <pValue>ModeReg</pValue>
  </Enumeration>
  <IntReg Name="ModeReg">
    <Address>0x34</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </IntReg>
  <Register Name="Block">
    <Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable>
  </Register>
  <Port Name="Device"/>
</RegisterDescription>
)";

}  // namespace KestravonTest
