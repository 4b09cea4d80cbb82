// Two system calls for the node build (-sNODERAWFS=1), where this emscripten's own fail on
// the raw node streams: poll() throws, and every standard stream counts as a terminal.
// Standard input and output are files or pipes here unless node itself is on a terminal;
// a read or write serves them at once (a read at the end gives 0), so every descriptor is
// reported ready, and a standard stream is a terminal exactly when node's is.
mergeInto(LibraryManager.library, {
  __syscall_poll: function(fds, nfds, timeout) {
    for (var i = 0; i < nfds; i++) {
      var pollfd = fds + 8 * i;
      var events = HEAP16[(pollfd + 4) >> 1];
      HEAP16[(pollfd + 6) >> 1] = events & (1 | 4);  // POLLIN | POLLOUT
    }
    return nfds;
  },
  fd_fdstat_get: function(fd, pbuf) {
    var terminal = fd <= 2 && require('tty').isatty(fd);
    HEAP8[pbuf >> 0] = terminal ? 2 : 4;  // character device, or regular file
    return 0;
  },
});
