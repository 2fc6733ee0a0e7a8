"""Private sound servers for the end-to-end audio tests: each runs in a runtime folder of its own
with one null sink as the default, and leaves nothing behind on the system.

PulseAudio runs from its Debian package unpacked into a folder (never installed), with only the
native protocol and the null sink loaded. PipeWire runs as desktops start it: pipewire, wireplumber
and pipewire-pulse in a D-Bus session of their own.
"""

import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time

SINK = "tavy_null"


class ServerError(Exception):
    pass


def unpack_pulseaudio(folder):
    """The daemon of Debian's pulseaudio package, unpacked into `folder` once (downloaded by apt)."""
    folder = os.path.abspath(folder)
    daemon = os.path.join(folder, "root", "usr", "bin", "pulseaudio")
    if os.path.exists(daemon):
        return os.path.join(folder, "root")
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "pulseaudio_*.deb")):
        os.remove(old)
    got = subprocess.run(["apt-get", "download", "-q", "pulseaudio"], cwd=folder,
                         capture_output=True, text=True)
    debs = glob.glob(os.path.join(folder, "pulseaudio_*.deb"))
    if got.returncode != 0 or not debs:
        raise ServerError("cannot download the pulseaudio package: " + got.stderr.strip())
    subprocess.run(["dpkg-deb", "-x", debs[0], os.path.join(folder, "root")], check=True)
    return os.path.join(folder, "root")


class SoundServer:
    """A private server; `env` is what a client needs to reach it."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="tavy-sound-")
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ)
        for name in ("PULSE_SERVER", "PULSE_SINK", "PIPEWIRE_REMOTE", "DBUS_SESSION_BUS_ADDRESS",
                     "DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.runtime, "config"),
                        XDG_STATE_HOME=os.path.join(self.runtime, "state"),
                        PULSE_RUNTIME_PATH=os.path.join(self.runtime, "pulse"))
        self.process = None
        self.log = open(os.path.join(self.runtime, "server.log"), "w+")

    def __enter__(self):
        try:
            self._start()
            self._wait_for_sink()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True,
                              timeout=10)

    def server_log(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()[-4000:]

    def _spawn(self, argv, env=None):
        self.process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def _wait_for_sink(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise ServerError("the sound server ended at start:\n" + self.server_log())
            if self._sink_ready():
                return
            time.sleep(0.2)
        raise ServerError("the sound server did not offer its null sink:\n" + self.server_log())


class PulseAudioServer(SoundServer):
    name = "pulseaudio"

    def __init__(self, unpacked_root):
        super().__init__()
        self.root = unpacked_root

    def _start(self):
        modules = glob.glob(os.path.join(self.root, "usr", "lib", "pulse-*", "modules"))[0]
        script = os.path.join(self.runtime, "default.pa")
        with open(script, "w") as f:
            f.write("load-module module-native-protocol-unix\n"
                    f"load-module module-null-sink sink_name={SINK}\n"
                    f"set-default-sink {SINK}\n")
        env = dict(self.env)
        libs = [os.path.join(self.root, "usr", "lib", "x86_64-linux-gnu", "pulseaudio"), modules]
        libs += glob.glob(os.path.join(self.root, "usr", "lib", "*-linux-gnu", "pulseaudio"))
        env["LD_LIBRARY_PATH"] = ":".join(libs + [env.get("LD_LIBRARY_PATH", "")])
        self._spawn([os.path.join(self.root, "usr", "bin", "pulseaudio"), "--daemonize=no", "-n",
                     "-F", script, "--dl-search-path=" + modules, "--exit-idle-time=-1",
                     "--use-pid-file=no", "--system=no", "--disallow-module-loading=no",
                     "--log-target=stderr"], env)

    def _sink_ready(self):
        return f"Default Sink: {SINK}" in self.pactl("info").stdout


class PipeWireServer(SoundServer):
    name = "pipewire"

    def _start(self):
        script = os.path.join(self.runtime, "session.sh")
        with open(script, "w") as f:
            f.write("pipewire & wireplumber & pipewire-pulse & wait\n")
        self._spawn(["dbus-run-session", "--", "sh", script])

    def _sink_ready(self):
        info = self.pactl("info").stdout
        if "Server Name" not in info:
            return False
        if SINK not in self.pactl("list", "short", "sinks").stdout:
            self.pactl("load-module", "module-null-sink", f"sink_name={SINK}")
            return False
        if f"Default Sink: {SINK}" not in info:
            self.pactl("set-default-sink", SINK)
            return False
        return True


def make_server(name, build_dir):
    if name == "pulseaudio":
        return PulseAudioServer(unpack_pulseaudio(os.path.join(build_dir, "pulseaudio")))
    if name == "pipewire":
        return PipeWireServer()
    raise ValueError(name)
