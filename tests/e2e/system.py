"""What the harness needs of the system itself, made as root where it is missing: the locales the
programs run in, and the unprivileged user the Wayland run runs as."""

import os
import pwd
import shutil
import subprocess

LOCALES = {"zh_CN.UTF-8": "zh_CN", "en_US.UTF-8": "en_US"}
TEST_USER = "tarnwick-test"


def missing_locales():
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().replace("-", "").split()
    return [name for name in LOCALES if name.lower().replace("-", "") not in have]


def make_locales():
    """Generates the locales that are missing (into the system's locale archive: as root). Returns
    why it could not, or None."""
    for name in missing_locales():
        if os.geteuid() != 0:
            return "the locale %s is missing, and only root can make it" % name
        if shutil.which("localedef") is None or not os.path.isdir("/usr/share/i18n/locales"):
            return "the locale %s is missing and cannot be made: the locales package is not installed" % name
        done = subprocess.run(["localedef", "-i", LOCALES[name], "-c", "-f", "UTF-8", name], capture_output=True,
                              text=True)
        if done.returncode != 0:
            return "the locale %s could not be made: %s" % (name, done.stderr.strip())
    return None


def test_user():
    """The unprivileged user's passwd entry, made where it is missing (as root)."""
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TEST_USER],
                       check=True)
        return pwd.getpwnam(TEST_USER)
