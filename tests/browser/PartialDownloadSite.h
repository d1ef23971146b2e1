#pragma once

#include <cstddef>
#include <string>
#include <vector>

typedef struct _GSocketService GSocketService;
typedef struct _GSocketConnection GSocketConnection;
typedef struct _GObject GObject;

namespace testing_support {

// A site on 127.0.0.1, served from the test's main loop, with one file that
// never arrives whole: it announces the file's full size, sends the first
// part, then holds the connection open (a download that runs until it is
// cancelled) or closes it (a download that fails).
class PartialDownloadSite {
 public:
  enum class Ending { HoldOpen, Close };

  // port: 0 for any free one.
  PartialDownloadSite(Ending ending, std::string fileName, std::size_t size, std::size_t sent,
                      int port = 0);
  PartialDownloadSite(const PartialDownloadSite&) = delete;
  PartialDownloadSite& operator=(const PartialDownloadSite&) = delete;
  ~PartialDownloadSite();

  std::string Url() const;

 private:
  static int OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, void* self);
  void Answer(GSocketConnection* connection);

  Ending ending_;
  std::string fileName_;
  std::size_t size_;
  std::size_t sent_;
  GSocketService* service_ = nullptr;
  int port_ = 0;
  std::vector<GSocketConnection*> held_;
};

}  // namespace testing_support
