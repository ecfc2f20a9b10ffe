#pragma once

// How many threads the process can run at the same time, at least 1: the processors it may run
// on, which its CPU affinity says on Linux and on Windows (taskset, a container's cpuset, Windows'
// "start /affinity"), or fewer where Linux's cgroups limit its CPU time (a container's CPU limit).
// Elsewhere, and in the browser, the processors the system reports.
int UsableProcessorCount();
