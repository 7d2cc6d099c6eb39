#pragma once
// The first load of a description file in a fresh process, ours beside
// Aravis's: each sample is a child process of its own (this program started
// again with --first-load) that reads the file, then times one load and
// measures the resident memory it adds at its peak, and the page faults it
// takes. Samples of ours and Aravis's alternate, the order swapped from
// sample to sample. The time compared is the load's CPU time (the page
// faults' handling included): on a shared machine the elapsed time also
// counts the time a child waits for a processor, which is noise; the ratio
// of elapsed times stands beside it. The memory left resident is split into
// the process's own and the pages of the libraries' files (code and tables
// read in on first use), which dominate the figure of a small file.

#include "CameraFiles.h"

#include <vector>

namespace Bench {

// The child's part: argv[1] is "--first-load", argv[2] "ours" or "aravis",
// argv[3] the file. Prints "<CPU ns> <elapsed ns> <peak KiB> <retained KiB>
// <faults> <nodes> <own KiB> <file KiB>",
// or "fail <reason>" and returns 2 when the engine does not load the file.
bool IsFirstLoadChild(int argc, char** argv);
int RunFirstLoadChild(char** argv);

// Table of every file, then the summary over the files flagged real (the
// targets apply to those), naming the files one engine does not load.
struct FirstLoadFile {
  DescriptionFile file;
  bool real;
};
void ReportFirstLoads(const std::vector<FirstLoadFile>& files, int samples);

}  // namespace Bench
