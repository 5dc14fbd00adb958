#ifndef REPLYWAIT_H
#define REPLYWAIT_H

// How long a request may go unanswered before the window says so. The hub
// answers within a few milliseconds; a slow line at 1200 baud needs well
// under a second for the longest reply.
constexpr int ReplyWaitMs = 2000; // milliseconds

// The requests that expect a reply, each with its own wait.
enum class Request { Version, Query, ChannelSave, TransparentSetting, Reset };
constexpr int RequestKinds = 5;

#endif // REPLYWAIT_H
