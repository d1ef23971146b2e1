/*
 * Answers HTTP by hand over plain sockets, so that an answer can be late, cut off or malformed on
 * purpose. An acceptor thread notes when each connection came in and queues it in waiting_. Worker
 * threads take it from there, read the request head, record the request and send the page, a
 * faulty form of it, or a 204. The test's thread sets pages, fault and delay and reads the records
 * while the workers run, so mutex_ guards all of these. Stopping goes through stopping_, changed_
 * and a pipe, which between them reach threads that wait, sleep or poll.
 */
#include "RawSite.h"

#include "TestSite.h"
#include "Wait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr auto kReadTimeout = std::chrono::seconds(5);
// The size is looked at before each read, so a head can pass this limit by less than one buffer:
// 65535 + 4096 = 69631 bytes at the most.
constexpr std::size_t kLongestHead = 64 * 1024;

// MSG_NOSIGNAL: the engine may have given up on the page meanwhile; a write
// to its closed connection must not end the test with SIGPIPE.
bool SendAll(int connection, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, so each round goes on from the first byte not yet
    // taken.
    const ssize_t n = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The request head, up to the empty line; empty when none comes in time.
std::string ReadHead(int connection) {
  std::string head;
  // One deadline for the whole head: a client that sends a byte now and then cannot stretch the
  // wait, as it could with a time-out for each read.
  const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kLongestHead) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{connection, POLLIN, 0};
    // The time left is tested first because poll takes a negative time-out as "wait for ever".
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      return "";
    }
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return "";
    }
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head;
}

// Each line in `more` must bring its own line end, since the last one added here makes the empty
// line that ends the head.
std::string Headers(const std::string& status, const std::string& more) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Connection: close\r\n" +
         more + "\r\n";
}

// Chunk sizes are written in hexadecimal without a prefix: 26 gives "1a".
std::string Hex(std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", value);
  return text;
}

}  // namespace

RawSite::RawSite() : RawSite(TestSite::OriginPort()) {}

RawSite::RawSite(int port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // Lets the next site take the same port while old connections of the last one still linger in
  // TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0 || pipe2(wakeup_, O_CLOEXEC) != 0) {
    // Copied before close, which may change errno.
    const std::string reason = std::strerror(errno);
    if (listener_ >= 0) {
      close(listener_);
    }
    throw std::runtime_error("The raw site cannot listen on port " + std::to_string(port) + ": " +
                             reason);
  }
  // The threads start last: they use the socket and the pipe without a lock, and a throw above
  // leaves no thread to join.
  acceptor_ = std::thread([this] { AcceptLoop(); });
  for (int i = 0; i < kWorkers; ++i) {
    workers_.emplace_back([this] { WorkLoop(); });
  }
}

RawSite::~RawSite() {
  {
    // Under the lock, so that no thread misses it between look and wait.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  const char stop = 's';
  if (write(wakeup_[1], &stop, 1) != 1) {
    // The acceptor also looks at stopping_ at least once a second.
  }
  // The descriptors are closed only after the joins, as a number closed earlier could be reused
  // while a thread still works with it.
  acceptor_.join();
  for (auto& worker : workers_) {
    worker.join();
  }
  // Connections that were accepted but that no worker took; with the threads gone, no lock is
  // needed.
  for (const auto& waiting : waiting_) {
    close(waiting.first);
  }
  close(listener_);
  close(wakeup_[0]);
  close(wakeup_[1]);
}

void RawSite::Page(const std::string& path, const std::string& html) {
  std::lock_guard lock(mutex_);
  pages_[path] = html;
}

void RawSite::SetFault(Fault fault) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
}

void RawSite::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

// Returns a copy, as the workers may add to the list as soon as the lock is gone.
std::vector<RawSite::Request> RawSite::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RawSite::CountOf(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                        [&](const Request& r) { return r.path == path; }));
}

bool RawSite::WaitForRequests(const std::string& path, int count,
                              std::chrono::milliseconds timeout) const {
  // CountOf takes mutex_ for each look, so it must not be held here: the mutex is not recursive,
  // and the workers need it to record requests.
  return WaitUntil([&] { return CountOf(path) >= count; }, timeout);
}

std::optional<RawSite::Request> RawSite::FirstAfter(const std::string& path,
                                                    Clock::time_point moment) const {
  std::lock_guard lock(mutex_);
  for (const auto& request : requests_) {
    if (request.path == path && request.at >= moment) {
      return request;
    }
  }
  return std::nullopt;
}

void RawSite::AcceptLoop() {
  while (!stopping_) {
    pollfd ready[2] = {{listener_, POLLIN, 0}, {wakeup_[0], POLLIN, 0}};
    // The byte in the pipe is never read. It ends the poll, and the loop condition then sees
    // stopping_.
    if (poll(ready, 2, 1000) <= 0 || (ready[0].revents & POLLIN) == 0) {
      continue;
    }
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      continue;
    }
    // Taken before the lock and the queue, so that neither wait counts in the request's time.
    const auto accepted = Clock::now();
    std::lock_guard lock(mutex_);
    waiting_.emplace_back(connection, accepted);
    changed_.notify_one();
  }
}

void RawSite::WorkLoop() {
  while (true) {
    std::pair<int, Clock::time_point> waiting;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      // Stopping comes before the queue: connections still in it are left to the destructor,
      // unanswered.
      if (stopping_) {
        return;
      }
      waiting = waiting_.front();
      waiting_.pop_front();
    }
    // Runs without the lock, which Answer and Sleep take themselves, and so lets the other workers
    // answer meanwhile.
    Answer(waiting.first, waiting.second);
    close(waiting.first);
  }
}

bool RawSite::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value, true once the site is stopping, hence the negation. A
  // wake-up for a new connection does not end the sleep.
  return !changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void RawSite::Answer(int connection, Clock::time_point accepted) {
  const std::string head = ReadHead(connection);
  const auto lineEnd = head.find("\r\n");
  const auto firstSpace = head.find(' ');
  const auto secondSpace = head.find(' ', firstSpace + 1);
  // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, which makes the target "/a?b=1". With an
  // empty head the searches all give npos, and npos + 1 wraps to 0, so it ends here too.
  if (lineEnd == std::string::npos || secondSpace == std::string::npos || secondSpace > lineEnd) {
    return;  // No request came: nothing to answer.
  }
  std::string target = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const auto question = target.find('?');
  // "/a?b=1" splits into "/a" and "b=1"; without a question mark, npos as the length takes the
  // whole target as the path.
  Request request{target.substr(0, question),
                  question == std::string::npos ? "" : target.substr(question + 1), accepted};
  std::optional<std::string> page;
  Fault fault;
  std::chrono::milliseconds delay;
  {
    // Recorded before any delay, so a test can see a request that is still unanswered. Page, fault
    // and delay are copied together, and later changes touch only later requests.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = pages_.find(request.path);
    if (found != pages_.end()) {
      page = found->second;
    }
    fault = fault_;
    delay = delay_;
  }
  if (delay.count() > 0 && !Sleep(delay)) {
    return;
  }
  if (!page) {
    SendAll(connection, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    return;
  }
  SendPage(connection, *page, fault);
}

void RawSite::SendPage(int connection, const std::string& html, Fault fault) {
  const std::string firstHalf = html.substr(0, html.size() / 2);
  const std::string length = "Content-Length: " + std::to_string(html.size()) + "\r\n";
  switch (fault) {
    case Fault::None:
      SendAll(connection, Headers("200 OK", length) + html);
      break;
    case Fault::Slow:
      if (Sleep(kSlowAnswer)) {
        SendAll(connection, Headers("200 OK", length) + html);
      }
      break;
    case Fault::ResetMidPage: {
      SendAll(connection, Headers("200 OK", length) + firstHalf);
      // A zero linger time makes close() send RST instead of FIN.
      const linger reset{1, 0};
      setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      break;
    }
    case Fault::Truncated:
      // For a page of 10 bytes this announces 10 and sends 5; WorkLoop then closes the connection.
      SendAll(connection, Headers("200 OK", length) + firstHalf);
      break;
    case Fault::MalformedStatus:
      SendAll(connection, "HTTP/1.1 OK fine\r\n\x01\x02 not a header\r\n\r\n" + html);
      break;
    case Fault::MalformedChunks:
      // A page of 52 bytes gives the size "1a" and 26 bytes of page, then text where the next size
      // belongs.
      SendAll(connection, Headers("200 OK", "Transfer-Encoding: chunked\r\n") +
                              Hex(firstHalf.size()) + "\r\n" + firstHalf + "\r\nzz-not-a-size\r\n" +
                              html.substr(firstHalf.size()));
      break;
  }
}

}  // namespace testing_support
