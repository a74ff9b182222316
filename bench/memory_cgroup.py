"""A program run in a memory cgroup of its own, for bench/run and bench/store_run."""
import os
import subprocess
import time


def capped_run(limit, command, env):
    """Runs `command` in a new memory cgroup (v1 or v2) capped at `limit`
    bytes, below this process's own; its exit status (-9 when the cap killed
    it) and the group's peak usage in bytes, or None when no group can be
    made here."""
    base = None
    for line in open("/proc/self/cgroup"):
        parts = line.strip().split(":", 2)
        if parts[1] == "memory":
            base = "/sys/fs/cgroup/memory" + parts[2]
        elif parts[1] == "" and base is None and os.path.exists("/sys/fs/cgroup/cgroup.controllers"):
            base = "/sys/fs/cgroup" + parts[2]
    if not base:
        return None
    group = base.rstrip("/") + "/qm-bench-%d" % os.getpid()
    try:
        os.mkdir(group)
    except OSError:
        return None
    v1 = os.path.exists(group + "/memory.limit_in_bytes")
    try:
        with open(group + ("/memory.limit_in_bytes" if v1 else "/memory.max"), "w") as f:
            f.write(str(limit))
        shell = "echo $$ > %s/cgroup.procs && exec \"$@\"" % group
        status = subprocess.run(["sh", "-c", shell, "sh"] + command, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        with open(group + ("/memory.max_usage_in_bytes" if v1 else "/memory.peak")) as f:
            peak = int(f.read())
        return status, peak
    finally:
        for _ in range(50):
            try:
                os.rmdir(group)
                break
            except OSError:
                time.sleep(0.1)
