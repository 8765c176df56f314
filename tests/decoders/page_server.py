"""Serves the folder it is started in on 127.0.0.1 and stores each POST to /results/NAME as
results/NAME.txt. Prints the port it took, then serves until killed."""
import http.server
import os
import sys


class handler(http.server.SimpleHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        os.makedirs("results", exist_ok=True)
        with open(os.path.join("results", os.path.basename(self.path) + ".txt"), "wb") as out:
            out.write(body)
        self.send_response(200)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
sys.stdout.close()
server.serve_forever()
