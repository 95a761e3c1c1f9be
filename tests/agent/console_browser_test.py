#!/usr/bin/env python3
"""The console page in a real headless Chromium: two simulated cards, the agent alone, both
live views shown, a text sent from the form reaches its card and the live view follows.
Screenshots are kept in the folder given as the last argument.

usage: console_browser_test.py AGENT CARDSIM EXAMPLES_DIR ARTEFACT_DIR
Exits 77 (skipped) when Chromium, its driver or selenium is missing."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait(what, check, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def transfers(out_dir):
    return len([d for d in os.listdir(out_dir) if d.startswith("transfer-")]) if os.path.isdir(out_dir) else 0


def main():
    agent_path, cardsim_path, examples, artefacts = sys.argv[1:5]
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
    except ImportError:
        print("skipped: python3-selenium is not installed (scripts/setup installs it)")
        return SKIP
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("skipped: chromium and chromium-driver are not installed (scripts/setup installs them)")
        return SKIP
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="console-browser-")
    processes = []
    try:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work, LANG="en_US.UTF-8")
        signs = []
        for name in ("hall", "door"):
            port = free_port()
            out = os.path.join(work, name)
            processes.append(subprocess.Popen(
                [cardsim_path, "--tcp", f"127.0.0.1:{port}", "--out", out, "--scale", "1"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            signs.append((name, port, out))
        http_port = free_port()
        time.sleep(0.3)
        args = [agent_path, "--broker", "none", "--http", f"127.0.0.1:{http_port}", "--retry-max", "1"]
        for name, port, _ in signs:
            args += ["--sign", f"{name}=tcp://127.0.0.1:{port},card=KV-S1,"
                               f"project={os.path.join(examples, 'single_line.pro')}"]
        log = open(os.path.join(work, "agent.log"), "w")
        processes.append(subprocess.Popen(args, env=env, stderr=log, stdout=log))
        for _, _, out in signs:
            wait("the configured project on each card", lambda out=out: transfers(out) >= 1)

        options = Options()
        options.binary_location = chromium
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", "--window-size=1200,900",
                     "--user-data-dir=" + os.path.join(work, "chromium")):
            options.add_argument(flag)
        browser = webdriver.Chrome(service=Service(driver_path), options=options)
        try:
            browser.get(f"http://127.0.0.1:{http_port}/?lang=en")
            wait("two signs", lambda: len(browser.find_elements(By.CSS_SELECTOR, "section.sign")) == 2)
            loaded = ("return [...document.querySelectorAll('.screen')]"
                      ".every(i => i.complete && i.naturalWidth > 0)")
            wait("both live views", lambda: browser.execute_script(loaded))
            wait("live updates", lambda: browser.find_element(By.ID, "connection").text == "Live")
            browser.save_screenshot(os.path.join(artefacts, "console-loaded.png"))
            # Every control carries a name from its label.
            unnamed = browser.execute_script(
                "return [...document.querySelectorAll('input, select, textarea')]"
                ".filter(e => !e.labels || e.labels.length === 0).map(e => e.outerHTML)")
            assert not unnamed, unnamed

            hall = browser.find_element(By.ID, "sign-hall")
            picture = hall.find_element(By.CSS_SELECTOR, ".screen").get_attribute("src")
            hall_out = signs[0][2]
            before = transfers(hall_out)
            hall.find_element(By.CSS_SELECTOR, "details summary").click()
            hall.find_element(By.CSS_SELECTOR, ".text-form textarea").send_keys("Line 3 stopped")
            hall.find_element(By.CSS_SELECTOR, ".text-form button[type=submit]").click()
            wait("the card to receive the text", lambda: transfers(hall_out) > before)
            wait("the live view to follow",
                 lambda: hall.find_element(By.CSS_SELECTOR, ".screen").get_attribute("src") != picture
                 and browser.execute_script(loaded))
            wait("the state to say so", lambda: "Line 3 stopped" in hall.find_element(By.CSS_SELECTOR, ".showing").text)
            assert transfers(signs[1][2]) == 1, "the other sign got nothing more"
            browser.save_screenshot(os.path.join(artefacts, "console-after-text.png"))
        finally:
            browser.quit()
        print("ok: screenshots in " + artefacts)
        return 0
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
