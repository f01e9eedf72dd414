"""The control folder of the stand-ins inside tools/mac-host.

The privileged runner starts osascript with a fixed environment, and root's script clears its
own, so the folder a test chose is looked for in the stand-in's own environment
(MAC_HOST_CONTROL) first and then for each of its ancestors, nearest first (the test that
started the job is one of them): a file private/pids/PID in the shared control folder naming
it (a test that picks its folder while it runs writes one), else MAC_HOST_CONTROL in the
ancestor's environment. Only folders inside the host's control folder count, so nothing the
caller names can make a stand-in running as root write elsewhere.
"""

import os

SHARED = '/run/mac-host/state/control'


def _started_at(pid):
    """When the process started, in seconds since the epoch, or None."""
    try:
        with open('/proc/%d/stat' % pid, 'rb') as f:
            ticks = int(f.read().rsplit(b')', 1)[1].split()[19])
        with open('/proc/stat', 'rb') as f:
            boot = next(int(line.split()[1]) for line in f if line.startswith(b'btime '))
        return boot + ticks / os.sysconf('SC_CLK_TCK')
    except (OSError, ValueError, IndexError, StopIteration):
        return None


def _named_for(pid):
    path = os.path.join(SHARED, 'private', 'pids', str(pid))
    try:
        # Process ids come round again: a name written before this process started was
        # another process's.
        started = _started_at(pid)
        if started is None or os.stat(path).st_mtime < started:
            return None
        with open(path, encoding='utf-8') as f:
            return f.read().strip()
    except (OSError, ValueError):
        return None


def _environment_of(pid):
    try:
        with open('/proc/%d/environ' % pid, 'rb') as f:
            entries = f.read().split(b'\0')
    except OSError:
        return None
    for entry in entries:
        if entry.startswith(b'MAC_HOST_CONTROL='):
            return os.fsdecode(entry[len(b'MAC_HOST_CONTROL='):])
    return None


def _parent_of(pid):
    try:
        with open('/proc/%d/stat' % pid, 'rb') as f:
            return int(f.read().rsplit(b')', 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def acceptable(folder):
    if not folder or not os.path.isdir(folder):
        return False
    real = os.path.realpath(folder)
    return real == SHARED or real.startswith(SHARED + '/')


def folder():
    """The control folder to read knobs from and write records to, or None."""
    own = os.environ.get('MAC_HOST_CONTROL')
    if acceptable(own):
        return os.path.realpath(own)
    pid = os.getppid()
    for _ in range(64):
        if pid <= 1:
            break
        for candidate in (_named_for(pid), _environment_of(pid)):
            if acceptable(candidate):
                return os.path.realpath(candidate)
        pid = _parent_of(pid)
    return SHARED if os.path.isdir(SHARED) else None


def append(name, text, where=None):
    """Adds text to a record file of the control folder (or of `where`, a folder() answered
    before), never through a link."""
    where = where or folder()
    if where is None:
        return
    fd = os.open(os.path.join(where, name), os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_NOFOLLOW, 0o666)
    with os.fdopen(fd, 'a', encoding='utf-8') as f:
        f.write(text)
