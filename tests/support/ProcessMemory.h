#ifndef PROCESS_MEMORY_H
#define PROCESS_MEMORY_H

// The memory this process holds now and the most it has held, in
// kilobytes; -1 when the system does not say.
double resident_kilobytes();
double peak_resident_kilobytes();

#endif
