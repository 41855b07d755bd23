#ifndef DAEMON_H
#define DAEMON_H

struct Command;

// Serves the volumes folder until SIGTERM, SIGINT or SIGHUP: mounts the
// file system there, answers the command line tool and, unless told not
// to, mounts the audio discs of the system's drives. Answers the exit
// status.
int run_daemon(const Command& command);

#endif
