#!/usr/bin/env python3
"""The web view in a real browser: headless Chromium logs in to `norvale serve`, opens
今日概况 and the daily sales report, and checks the figures against `norvale report`. It
also stops the server with SIGTERM and expects a clean exit. With --screenshots DIR it
saves the manual's pictures there (a desktop and a phone width).

Usage: browser_test.py --norvale PATH/TO/norvale [--screenshots DIR]"""
import argparse
import csv
import datetime
import io
import os
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(norvale, home, *words):
    out = subprocess.run([norvale, "--home", home, *words], capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"norvale {' '.join(words)} failed ({out.returncode}): {out.stderr}")
    return out.stdout


def wait_listening(port, server):
    for _ in range(300):
        if server.poll() is not None:
            sys.exit(f"norvale serve ended early: {server.stderr.read()}")
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.1)
    sys.exit("norvale serve did not start listening")


def fixture(db_file, today):
    """Two sales and a return today, for hand-checkable figures: sold 34.5 + 10, returned 5."""
    con = sqlite3.connect(db_file)
    day = today.isoformat()
    con.execute("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K1', '客户一')")
    for code, table, money, qty in (("XS.1", "SXCH", 34.5, 12), ("XS.2", "SXCH", 10, 4), ("ST.1", "SXTH", 5, 2)):
        con.execute(f"INSERT INTO {table} (BillCode, dDate, UnitCode, TheUnit, BillMoney, IsSH) VALUES (?, ?, 'K1', '客户一', ?, 1)",
                    (code, day, money))
        con.execute(f"INSERT INTO {table}_2 (BillCode, SH, SpCode, SpName, SpQty, SpMoney) VALUES (?, 1, 'A1', '甲', ?, ?)",
                    (code, qty, money))
    con.commit()
    con.close()


def browser(width, height):
    options = webdriver.ChromeOptions()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", f"--window-size={width},{height}",
              "--lang=zh-CN"):
        options.add_argument(a)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--norvale", required=True)
    ap.add_argument("--screenshots")
    a = ap.parse_args()
    failures = []

    def check(what, got, expected):
        if got != expected:
            failures.append(f"{what}: got {got!r}, expected {expected!r}")

    with tempfile.TemporaryDirectory() as home:
        run(a.norvale, home, "init")
        today = datetime.date.today()
        fixture(os.path.join(home, "data", "默认账套.db"), today)
        day = today.isoformat()
        printed = run(a.norvale, home, "report", "mmDaySaleReport", "--from", day, "--to", day)
        rows = list(csv.reader(io.StringIO(printed)))
        check("command-line header", rows[0], ["日期", "总销售数量", "总销售金额"])
        sold = rows[1][2]

        port = free_port()
        server = subprocess.Popen([a.norvale, "--home", home, "serve", "--listen", f"127.0.0.1:{port}"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_listening(port, server)
            base = f"http://127.0.0.1:{port}"
            shots = []
            for width, height, suffix in ((1280, 800, ""), (390, 844, "-phone")):
                b = browser(width, height)
                try:
                    b.get(base + "/")
                    check("a page asks for the login first", b.current_url, base + "/login")
                    if suffix == "" and a.screenshots:
                        shots.append((b, "serve-login"))
                        b.save_screenshot(os.path.join(a.screenshots, "serve-login.png"))
                    b.find_element(By.NAME, "code").send_keys("admin")
                    b.find_element(By.CSS_SELECTOR, "form.login button").click()
                    check("login leads to 今日概况", b.find_element(By.TAG_NAME, "h1").text, "今日概况")
                    figure = b.find_element(By.CSS_SELECTOR, "[data-figure='mmDaySaleReport:0']").text
                    check("今日概况 sales equal norvale report", figure, sold)
                    check("今日概况 returns, negative as in their report", b.find_element(By.CSS_SELECTOR, "[data-figure='mmDaySaleReport:1']").text, "-5.00")
                    if a.screenshots:
                        b.save_screenshot(os.path.join(a.screenshots, f"serve-overview{suffix}.png"))
                    b.get(f"{base}/report/mmDaySaleReport?from={day}&to={day}")
                    cells = [td.text for td in b.find_elements(By.CSS_SELECTOR, "tbody tr:first-child td")]
                    check("report row equals norvale report", cells, rows[1])
                    foot = [td.text for td in b.find_elements(By.CSS_SELECTOR, "tfoot td")]
                    check("report footer", foot[2] if len(foot) > 2 else None, sold)
                    if not b.find_elements(By.CSS_SELECTOR, "svg.chart rect"):
                        failures.append("the report has no chart")
                    if a.screenshots:
                        b.save_screenshot(os.path.join(a.screenshots, f"serve-report{suffix}.png"))
                    b.find_element(By.CSS_SELECTOR, "form.who button").click()
                    check("logout leads to the login", b.current_url, base + "/login")
                finally:
                    b.quit()
        finally:
            server.send_signal(signal.SIGTERM)
            try:
                out, err = server.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                server.kill()
                out, err = server.communicate()
                failures.append("norvale serve did not stop on SIGTERM")
        check("norvale serve exit status after SIGTERM", server.returncode, 0)
        if "网页查询已停止" not in out:
            failures.append(f"no stop message: {out!r}")
        if "admin GET / 200" not in err:
            failures.append(f"the request log lacks the operator's page: {err!r}")

    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
