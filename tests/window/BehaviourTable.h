#pragma once

// Behaviour.json as the build found it, for the drivers that run in a program of their own.
extern const char kBehaviourTable[];
