#pragma once

// The thread counts runs are made on: one, the calling thread alone; two; and an odd number beyond
// the cores of most machines, whose chunks then end in every order.
inline constexpr int kThreadCounts[] = {1, 2, 7};
