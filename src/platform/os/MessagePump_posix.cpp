// No window messages on POSIX.
void ProcessSystemMessages() {}
