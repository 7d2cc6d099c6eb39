// kestravon xml-check: plain and zipped descriptions, tolerant and strict
// loads, and the errors of files that cannot be loaded.

#include <gtest/gtest.h>

#include "StoredZip.h"
#include "ToolRunner.h"

namespace KestravonTest {
namespace {

std::string Description(const std::string& nodes) {
  return R"(<?xml version="1.0"?>
<RegisterDescription ModelName="Checked" VendorName="Tests" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
  MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="66666666-7777-8888-9999-000000000000"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
<Category Name="Root"><pFeature>Gain</pFeature><pFeature>Mode</pFeature></Category>
<Integer Name="Gain"><Value>5</Value><Min>0</Min><Max>10</Max></Integer>
<Integer Name="Offset"><Value>0</Value></Integer>
<Enumeration Name="Mode"><EnumEntry Name="Off"><Value>0</Value></EnumEntry><EnumEntry Name="On"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>
)" + nodes +
         "</RegisterDescription>\n";
}

// Line 11 of the description: the first of the extra nodes.
const std::string kBent = R"(<Integer Name="Bent"><Streamable/><Value>3</Value></Integer>
)";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(XmlCheck, ReportsNodesByKindForPlainAndZippedFiles) {
  ScratchFolder folder("xmlcheck");
  const std::string xml = Description("");
  const std::string plain = folder.Write("camera.xml", xml);
  const std::string zipped = folder.Write("camera.zip", KestravonTest::StoredZip("camera.xml", xml));
  for (const std::string& file : {plain, zipped}) {
    SCOPED_TRACE(file);
    const ToolRun run = RunTool({"xml-check", file});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_TRUE(Has(run.out, "model       Checked by Tests")) << run.out;
    EXPECT_TRUE(Has(run.out, "loaded in ")) << run.out;
    EXPECT_TRUE(Has(run.out, "nodes       6\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "  Category    1\n  EnumEntry   2\n  Enumeration 1\n  Integer     2\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "deviations  none")) << run.out;
    EXPECT_EQ(file == zipped, Has(run.out, "(zipped)")) << run.out;
    // A clean file passes the strict load too.
    EXPECT_EQ(0, RunTool({"xml-check", "--strict", file}).exitCode);
  }
}

TEST(XmlCheck, DeviationsAreListedTolerantlyAndRefusedStrictly) {
  ScratchFolder folder("xmlcheck_bent");
  const std::string file = folder.Write("bent.xml", Description(kBent));

  const ToolRun tolerant = RunTool({"xml-check", file});
  EXPECT_EQ(0, tolerant.exitCode) << tolerant.err;
  EXPECT_TRUE(Has(tolerant.out, "deviations  1 (loaded tolerantly")) << tolerant.out;
  EXPECT_TRUE(Has(tolerant.out, "Bent: <Streamable> at line 11")) << tolerant.out;

  const ToolRun strict = RunTool({"xml-check", file, "--strict"});
  EXPECT_EQ(2, strict.exitCode);
  EXPECT_TRUE(strict.out.empty()) << strict.out;
  EXPECT_TRUE(Has(strict.err, "1 deviations from the schema:\n  Bent: <Streamable> at line 11")) << strict.err;
  EXPECT_TRUE(Has(strict.err, "refused by the strict load (error code -2003)")) << strict.err;
}

TEST(XmlCheck, FilesThatCannotBeLoadedFailWithTheCodeAndTheirPlace) {
  ScratchFolder folder("xmlcheck_bad");
  struct Case {
    const char* name;
    std::string file;
    const char* says;
  } cases[] = {
      {"broken XML", folder.Write("broken.xml", Description("<Integer Name=\"X\"></Float>\n")), "line 11"},
      {"two nodes of one name",
       folder.Write("twice.xml", Description("<Integer Name=\"Gain\"><Value>1</Value></Integer>\n")), "Gain"},
      {"no such file", folder / "missing.xml", "missing.xml"},
      {"a folder", folder.Path(), folder.Path().c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool({"xml-check", c.file});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(Has(run.err, "kestravon: ")) << run.err;
    EXPECT_TRUE(Has(run.err, "(error code -")) << run.err;
    EXPECT_TRUE(Has(run.err, c.says)) << run.err;
  }
}

}  // namespace
}  // namespace KestravonTest
